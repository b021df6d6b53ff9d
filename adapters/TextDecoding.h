#pragma once
// Turns the bytes of a configuration file into wide text. A byte-order mark decides
// the encoding when there is one (UTF-8, UTF-16LE, UTF-16BE). Without one, bytes
// that form valid UTF-8 are read as UTF-8, and anything else as Windows-1252, the
// ANSI code page of the Western-European systems the file is installed on.

#include <string>

enum class TextEncoding { Utf8, Utf8Bom, Utf16LeBom, Utf16BeBom, Windows1252 };

struct DecodedText {
    std::wstring text;
    TextEncoding encoding = TextEncoding::Utf8;
};

DecodedText DecodeConfigBytes(const std::string& bytes);

// The bytes up to and including the last line end (LF, CR or NUL, as units of the
// encoding the byte-order mark names). For a file cut at a size bound: the cut may
// fall inside a line, whose rest would read as a shorter value, or inside a character,
// which would make valid UTF-8 look like ANSI.
std::string WholeLines(const std::string& bytes);
