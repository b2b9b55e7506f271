// The match's trigonometry: sinf, cosf and atan2f of our own, built from
// addition, multiplication, division and conversion alone, which IEEE 754
// makes exact everywhere. The C library's versions differ in their last bit
// between glibc and other libraries (the browser build's musl), and glibc's
// even between processors with and without fused multiply-add; these give
// the same bits on every build, so a seed and an input mean the same match
// everywhere. Each works in double precision and rounds once to float, so
// its result is the correctly rounded one but for the rarest of inputs.
#pragma once

float portableSinf(float x);
float portableCosf(float x);
// atan2f(y, x) with the C library's answers for zeros, infinities and NaN.
float portableAtan2f(float y, float x);
