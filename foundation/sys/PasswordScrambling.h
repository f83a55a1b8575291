#pragma once

#include <cstdint>

// Reversible scrambling of the passwords that drivers and services keep in
// configuration documents. The scrambled form is a wide text of uppercase
// hexadecimal digit pairs, one pair per byte of the password's UTF-8 form,
// each byte combined by exclusive or with the scrambling key. For ASCII
// passwords that is one pair per character, as configuration files have
// always stored them.
//
// The key is a setting of the process (the engine sets it from its
// configuration); it starts at the value the files were written with.

// The key in force.
uint8_t getPasswordScrambleKey();
// Replaces the key for every later call.
void setPasswordScrambleKey(uint8_t key);
// The key the process starts with.
extern const uint8_t kDefaultPasswordScrambleKey;

// Replaces the password in the buffer by its scrambled form. Returns 1; 0,
// with the buffer unchanged, when the scrambled form with its terminating
// zero does not fit the capacity (in characters) or the password holds a
// unit that is not a character.
int scrambleToHexText(wchar_t* buffer, int capacity);

// Replaces the scrambled form in the buffer by the password. An odd last
// digit is ignored. Bytes that form UTF-8 are decoded as UTF-8; otherwise
// each byte is one character (the older one-pair-per-character form of
// characters up to 255). Returns 1; 0, with the buffer unchanged, when the
// text holds a character that is not a digit 0-9 or A-F.
int unscrambleHexText(wchar_t* buffer, int capacity);
