// Byte-range comparisons.
#pragma once

// Byte-range comparisons: -1, 0 or 1 by the first differing byte (unsigned).
// memCmpRef and memIsEqRef need valid pointers when n > 0; the others accept
// null (two nulls are equal, a null orders first).
int memCmpRef(const void* a, const void* b, long long n);
int memCmp(const void* a, const void* b, long long n);
int memCmp4(const void* a, long long na, const void* b, long long nb);
bool memIsEqRef(const void* a, const void* b, long long n);
bool memIsExact(const void* a, const void* b, long long n);
bool memIsExact4(const void* a, long long na, const void* b, long long nb);
