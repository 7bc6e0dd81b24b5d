var b: TScriptFuzzBox; v: Variant; x: Double;
procedure Execute(Data: Variant; Name: string);
begin b := TScriptFuzzBox.Create; b.Value := b.Twice(Data); x := b.Item[1] + b.Item[9]; v := b; v.Value := 3;
  if b is TScriptFuzzBox then Print((v as TScriptFuzzBox).Value); b.Free; end;
begin end.
