{ comments } (* and more *) // to the end
const N = 3 * 2; S = 'k' + 'm'#13#$0A;
type TPair = record A, B: Integer; end;
var p: TPair; a: array[1..3] of Integer; d: array of string; s: set of Byte; i: Integer; v: Variant;
begin
  for i := 1 to 3 do a[i] := i * i;
  for i := 3 downto 1 do if i = 2 then continue else Print(a[i]);
  SetLength(d, 2); d[1] := 'x'; s := [1, 3..5];
  case i of 0: Print('zero'); 1, 2: Print('small'); 3..9: Print('big'); else Print('other'); end;
  while i < 10 do begin Inc(i, 3); if i > 8 then break; end;
  repeat Dec(i) until i < 3;
  with p do begin A := $FF; B := A shl 2; end;
  v := Null; v := v + 1; v := '5' + 1; Print(4 in s); Print(not (1 < 2) xor True);
  Print(Format('%d-%s-%.2f', [7, 'x', 1.5])); Print(Copy(S, 1, 1) + IntToStr(Length(d)));
  Print(7 div 2 + 7 mod 3 + 7 / 2 - 256 shr 4);
end.
