procedure R(N: Integer); begin R(N + 1); end;
var s: string;
begin s := 'ab'; while True do s := s + s; R(0); end.
