#pragma once

#include "server/jet/functions/FunctionCall.h"

// Rules shared by every function here:
// - Null in any argument gives Null, except where Jet defines otherwise (Nz,
//   IsNumeric, IsDate, Choose, & and Format's fourth section). Jet itself stops
//   the C* conversions and the text functions with "Invalid use of Null"; a Null
//   result lets a bill or report carry on, which is what the system wants.
// - Numeric text is read as a number where one is expected: blanks around, a
//   sign, an optional "¥", digits with thousands commas, a decimal point, an
//   exponent (E or D), or "&H"/"&O" radix numbers.
// - Dates are day serials; text in the forms JetDate::parse reads, a time alone
//   ("hh:nn[:ss]") and "yyyy年m月d日[ hh:nn[:ss]]" is accepted as a date.
// - Decimal rounding (Round, CCur, Format) works on the 15 significant digits
//   Jet shows of a Double and rounds those in decimal, so a value that is
//   2.675 to the user rounds as 2.675 and not as its binary neighbour
//   2.67499999999999982236431605997495353221893310546875; sums that picked up
//   binary noise (2.3449999999999998) round as the amount they stand for.
//   CLng, CInt, \ and Mod round the binary value half to even, as Jet does.
namespace Jet::Functions {

// Conversions, Format, Nz and Choose
Value valBody(Call &call);
Value cstrBody(Call &call);
Value cdblBody(Call &call);
Value csngBody(Call &call);
Value clngBody(Call &call);
Value cintBody(Call &call);
Value ccurBody(Call &call);
Value cboolBody(Call &call);
Value cdateBody(Call &call);
Value datevalueBody(Call &call);
Value timevalueBody(Call &call);
Value strBody(Call &call);
Value nzBody(Call &call);
Value isnumericBody(Call &call);
Value isdateBody(Call &call);
Value formatBody(Call &call);
Value chooseBody(Call &call);

// Text
Value leftBody(Call &call);
Value rightBody(Call &call);
Value midBody(Call &call);
Value lenBody(Call &call);
Value trimBody(Call &call);
Value ltrimBody(Call &call);
Value rtrimBody(Call &call);
Value ucaseBody(Call &call);
Value lcaseBody(Call &call);
Value instrBody(Call &call);
Value spaceBody(Call &call);
Value stringBody(Call &call);
Value replaceBody(Call &call);
Value strcompBody(Call &call);
Value ascBody(Call &call);
Value chrBody(Call &call);

// Numbers and operators
Value intBody(Call &call);
Value fixBody(Call &call);
Value roundBody(Call &call);
Value sgnBody(Call &call);
Value sqrBody(Call &call);
Value expBody(Call &call);
Value logBody(Call &call);
Value divBody(Call &call);
Value intdivBody(Call &call);
Value modBody(Call &call);
Value powBody(Call &call);
Value concatBody(Call &call);
Value joinBody(Call &call);
Value plusBody(Call &call);

// Writing into columns
Value fitsBody(Call &call);
Value yesnoBody(Call &call);

// Dates
Value dateBody(Call &call);
Value nowBody(Call &call);
Value timeBody(Call &call);
Value yearBody(Call &call);
Value monthBody(Call &call);
Value dayBody(Call &call);
Value hourBody(Call &call);
Value minuteBody(Call &call);
Value secondBody(Call &call);
Value weekdayBody(Call &call);
Value dateserialBody(Call &call);
Value timeserialBody(Call &call);
Value dateaddBody(Call &call);
Value datediffBody(Call &call);
Value datepartBody(Call &call);

} // namespace Jet::Functions
