procedure Deep(N: Integer); begin if N = 0 then raise Exception.Create('deep'); Deep(N - 1); end;
var i: Integer;
begin
  try i := StrToInt('x'); except on E: EConvertError do Print(E.ClassName); end;
  try try raise Exception.Create('boom'); finally Print('finally'); end; except on E: Exception do Print(E.Message); end;
  try i := 0; i := 1 div i; except on E: EZeroDivide do Print('no'); on E: EDivByZero do Print('div'); end;
  try try Deep(3); except raise; end; except on E: EIntError do Print('no'); else Print('again'); end;
end.
