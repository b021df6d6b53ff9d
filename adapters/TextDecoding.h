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
