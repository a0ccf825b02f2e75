// Reads tokens into a syntax tree. Grammar rules are given at each parse
// function. Nesting is bounded so that no input can exhaust the stack.
//
// Tree shapes (see Ast.h for the node fields):
//   Program   Text=name, Flag=unit; Kids = declarations..., main Block (last)
//   VarDecl   Names, Kids[0]=type       ConstDecl Text, Kids[0]=value, Kids[1]=type or null
//   TypeDecl  Text, Kids[0]=type        LabelDecl Names
//   Routine   Text=name, Flag=forward; Kids[0]=ProcType header, then local decls, then Block body
//   ProcType  Flag=function; Kids[0]=result type or null, Kids[1..]=Param
//   Param     Names, Op=KwVar|KwConst|KwOut(Ident "out")|Eof, Kids[0]=type or null
//   ArrayType Kids[0]=element type, Kids[1..2]=bounds (static only)
//   RecordType Kids=FieldDecl(Names, Kids[0]=type); EnumType Names; SetType Kids[0]
//   If cond,then,else?  While cond,body  Repeat Block,cond  For Name,from,to,body Flag=downto
//   Case selector, else Block or null, CaseBranch(stmt, labels...)...
//   With exprs..., body   Try body, except Block or null, finally Block or null; Flag=finally first
//   Call Kids[0]=callee, Kids[1..]=arguments, Flag=written with ()
//   Index Kids[0]=base, Kids[1..]=indexes   Field Kids[0]=base, Text=member
#pragma once

#include "pascal/Ast.h"

#include <string_view>

namespace brevan::pascal {

// A whole program or unit.
AstPtr ParseProgram(std::string_view text);
// One routine header on its own: "function F(A: Integer): string;".
// Gives a Routine node with Flag=forward and no body.
AstPtr ParseRoutineHeader(std::string_view text);
// One type declaration text: "record A: Integer; end;", "(a, b)", "Integer".
AstPtr ParseTypeText(std::string_view text);

}  // namespace brevan::pascal
