program CommaNul;
var l: TStringList;
begin
  l := TStringList.Create;
  try
    l.CommaText := 'b=:' + #0 + '2';
    WriteLn(IntToStr(l.Count) + l.Values['b'] + l.CommaText);
    l.DelimitedText := #0 + ',' + #0;
    l.Text := l.Text + #0;
    WriteLn(IntToStr(l.Count));
  finally
    l.Free;
  end;
end.
