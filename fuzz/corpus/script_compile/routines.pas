procedure Swap(var A, B: Integer); var T: Integer; begin T := A; A := B; B := T; end;
function Fact(N: Integer): Int64; begin if N <= 1 then Result := 1 else Result := N * Fact(N - 1); end;
function IsOdd(N: Integer): Boolean; forward;
function IsEven(N: Integer): Boolean; begin if N = 0 then Result := True else Result := IsOdd(N - 1); end;
function IsOdd(N: Integer): Boolean; begin if N = 0 then Result := False else Result := IsEven(N - 1); end;
function Outer(K: Integer): Integer; var Total: Integer;
  procedure Add(V: Integer); begin Total := Total + V * K; end;
begin Total := 0; Add(1); Add(2); Result := Total; end;
procedure Execute(var State: Integer); begin State := State + 2; end;
var x, y: Integer;
begin x := 1; y := 2; Swap(x, y); Print(Fact(20)); Print(IsEven(10)); Print(Outer(3)); end.
