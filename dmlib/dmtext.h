// Text services of the platform that portable code needs: the lead-byte test, the
// next-character step and the case-insensitive comparison of the active ANSI code page.
// On Windows they are the system's own calls; the host build answers from tables of
// code pages 1252 and 932, switchable so that tests can run double-byte cases.
#pragma once

#include <stddef.h>

// 1 if c begins a double-byte character in the active code page.
int DmText_IsLeadByte(unsigned char c);

// The character after the one at p.  A double-byte character is stepped over whole, but
// never past the terminator: a lead byte right before the terminator is a character of
// its own.  At the terminator the result is p itself.
const char* DmText_Next(const char* p);
char* DmText_Next(char* p);

// Compares two strings without regard to case, in the manner of the platform's
// lstrcmpi: negative, zero or positive.
int DmText_CompareNoCase(const char* a, const char* b);

// 1 when a and b compare equal without regard to case.  Texts that are the same byte for
// byte, as most keys and paths looked up are, are answered without the platform's
// comparison, which costs a microsecond a call.
int DmText_EqualsNoCase(const char* a, const char* b);

// 1 when the first length bytes of a and of b are the same text without regard to case,
// in the system's default locale rather than the user's: words that stand for file
// names must match alike for every user of the machine.
int DmText_SameNoCaseInSystemLocale(const char* a, const char* b, size_t length);

// Copies src into dst, a buffer of size bytes: at most size - 1 bytes, cut before a
// character that would not fit whole, and always terminated.  A double-byte character is
// never split, because a lone lead byte left at the end would swallow whatever is later
// appended (a backslash, say).  Nothing is written when size is 0 or less.  Returns the
// number of bytes copied.
int DmText_Copy(char* dst, const char* src, int size);

// As DmText_Copy, for at most the first srcLen bytes of src (srcLen should end on a
// character boundary).
int DmText_CopyPart(char* dst, const char* src, size_t srcLen, int size);

// Host build only: chooses the code page that the three services above follow
// (1252 or 932; 1252 at start).  Returns 0 for a code page without tables.
int DmText_SetCodePage(unsigned codePage);
