program E;
var v: Variant; a: array of Variant; i: Integer; s: string;
function Risky(n: Integer): Integer;
begin
  if n = 0 then RaiseException(erCustomError, 'zero');
  Result := 100 div n;
end;
begin
  for i := 2 downto -1 do
    try
      try
        s := s + IntToStr(Risky(i));
      finally
        s := s + ';';
      end;
    except
      s := s + ExceptionToString(ExceptionType, ExceptionParam);
      if ExceptionType = ErDivideByZero then RaiseLastException;
    end;
  v := VarArrayCreate([0, 1], varVariant); VarArraySet(s, 0, v);
  SetLength(a, 2); a[1] := v; v := Null;
  case VarType(a[1]) of varEmpty: ; varNull..varString: Write('x'); end;
  Write(Format('%s %d %5.2f', [s, Length(a), 3.14159]));
end.
