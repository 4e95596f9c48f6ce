#pragma once

/** How far a recursion run over only the end of an unheard block has to shrink a difference in its state: below
    2^-47, a rounding step of the quietest sample that a 24-bit converter carries (2^-23 times 2^-24). A difference
    that small changes no sample that can be heard by more than its rounding.
*/
inline constexpr int forgottenBelowExponent = -47;
