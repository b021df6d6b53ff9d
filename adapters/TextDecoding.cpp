/*
 * Converts the bytes of a configuration file into wide text and reports which encoding it chose. A
 * byte-order mark is checked first; without one, the whole input must pass strict UTF-8
 * validation, and otherwise Windows-1252 is used, which accepts any byte. Every decoder writes
 * through AppendCodePoint, so malformed UTF-8 and lone UTF-16 surrogates come out as U+FFFD.
 * WholeLines reads the same marks to cut a truncated tail back to its last line end, and that cut
 * must happen before decoding for the UTF-8 check to see whole characters.
 */
#include "adapters/TextDecoding.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "adapters/TextHelpers.h"

namespace {

// Written once for each byte that cannot start a well-formed UTF-8 sequence.
constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 bytes 0x80..0x9F. The five bytes the code page leaves undefined map
// to the C1 control of the same value, as the system's own conversion does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The cast makes bytes 0x80 and above compare as 128..255, whether or not plain char is signed.
uint8_t ByteAt(const std::string& bytes, std::size_t i)
{
    return static_cast<uint8_t>(bytes[i]);
}

bool StartsWith(const std::string& bytes, std::initializer_list<uint8_t> prefix)
{
    // A short input is rejected before any index is read, so a one-byte file holding 0xFF never
    // matches the two-byte mark {0xFF, 0xFE}.
    if (bytes.size() < prefix.size()) {
        return false;
    }
    std::size_t i = 0;
    for (uint8_t b : prefix) {
        if (ByteAt(bytes, i++) != b) {
            return false;
        }
    }
    return true;
}

// Decodes one UTF-8 sequence at `i`. Returns its length in bytes, or 0 when the
// bytes there are not a well-formed sequence (overlong forms, surrogates and values
// past U+10FFFF included).
std::size_t DecodeUtf8At(const std::string& bytes, std::size_t i, char32_t& codePoint)
{
    // Each lead range fixes the sequence length, the smallest value that length may encode, and
    // the payload bits kept from the lead. The range starts at 0xC2 because 0xC0 and 0xC1 could
    // only encode values below 0x80. Leads of 0xF5 and above, and continuation bytes in lead
    // position, fall to the final else.
    const uint8_t lead = ByteAt(bytes, i);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
        // Worked example: C3 A9 keeps 0x03 here, and then (0x03 << 6) | 0x29 gives 0xE9. That is
        // at least 0x80, so the call returns length 2.
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input counts as malformed.
    if (bytes.size() - i < length) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const uint8_t b = ByteAt(bytes, i + k);
        if ((b & 0xC0) != 0x80) {
            return 0;
        }
        codePoint = (codePoint << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past the Unicode range are rejected. E0 80 80 yields
    // 0, which is below 0x800; ED A0 80 yields 0xD800; F4 90 80 80 yields 0x110000.
    if (codePoint < minimum || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return 0;
    }
    return length;
}

// The check is all or nothing: one bad sequence anywhere sends the whole file to Windows-1252. An
// empty input counts as valid.
bool IsValidUtf8(const std::string& bytes, std::size_t start)
{
    char32_t unused = 0;
    for (std::size_t i = start; i < bytes.size();) {
        const std::size_t length = DecodeUtf8At(bytes, i, unused);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

std::wstring DecodeUtf8(const std::string& bytes, std::size_t start)
{
    std::wstring out;
    // This is an upper bound in code units. Each byte yields at most one unit, and a four-byte
    // sequence yields at most two.
    out.reserve(bytes.size() - start);
    for (std::size_t i = start; i < bytes.size();) {
        char32_t codePoint = 0;
        const std::size_t length = DecodeUtf8At(bytes, i, codePoint);
        if (length == 0) {
            AppendCodePoint(out, kReplacement);
            // The decoder moves on by one byte only, so it resynchronises at the next byte. A
            // trailing E2 82 gives two U+FFFD, because the lone 0x82 is also rejected as a lead.
            ++i;
        } else {
            AppendCodePoint(out, codePoint);
            i += length;
        }
    }
    return out;
}

std::wstring DecodeUtf16(const std::string& bytes, std::size_t start, bool littleEndian)
{
    std::wstring out;
    out.reserve((bytes.size() - start) / 2);
    // Little-endian puts the low byte first: bytes 3D 00 give 0x003D, and big-endian reads the
    // same bytes as 0x3D00.
    auto unitAt = [&](std::size_t i) -> char32_t {
        const uint8_t a = ByteAt(bytes, i);
        const uint8_t b = ByteAt(bytes, i + 1);
        return littleEndian ? static_cast<char32_t>(a | (b << 8))
                            : static_cast<char32_t>((a << 8) | b);
    };
    // A trailing odd byte is not part of any unit and is dropped.
    const std::size_t end = start + (bytes.size() - start) / 2 * 2;
    for (std::size_t i = start; i < end; i += 2) {
        const char32_t unit = unitAt(i);
        // The test `i + 2 < end` means a following unit exists, because `end` is a whole number of
        // units past `start`. Worked example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 2 < end) {
            const char32_t next = unitAt(i + 2);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                AppendCodePoint(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                // Together with the loop's own step, this consumes both units of the pair.
                i += 2;
                continue;
            }
        }
        // A lone surrogate is replaced, so every wide text stays well formed.
        AppendCodePoint(out, unit);
    }
    return out;
}

std::wstring DecodeWindows1252(const std::string& bytes)
{
    std::wstring out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t b = ByteAt(bytes, i);
        // Only 0x80..0x9F goes through the table, at index b - 0x80. Every other byte keeps its
        // own value as the code point.
        const char32_t codePoint = (b >= 0x80 && b <= 0x9F) ? kCp1252High[b - 0x80] : b;
        AppendCodePoint(out, codePoint);
    }
    return out;
}

}  // namespace

DecodedText DecodeConfigBytes(const std::string& bytes)
{
    DecodedText result;
    // The UTF-8 mark is tested before the UTF-16 ones. Input that starts with a mark is decoded
    // without validation, and the mark itself is skipped by the start offset. An empty input has
    // no mark and is valid UTF-8, so it yields Utf8 with empty text.
    if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) {
        result.encoding = TextEncoding::Utf8Bom;
        result.text = DecodeUtf8(bytes, 3);
    } else if (StartsWith(bytes, {0xFF, 0xFE})) {
        result.encoding = TextEncoding::Utf16LeBom;
        result.text = DecodeUtf16(bytes, 2, true);
    } else if (StartsWith(bytes, {0xFE, 0xFF})) {
        result.encoding = TextEncoding::Utf16BeBom;
        result.text = DecodeUtf16(bytes, 2, false);
    } else if (IsValidUtf8(bytes, 0)) {
        result.encoding = TextEncoding::Utf8;
        result.text = DecodeUtf8(bytes, 0);
    } else {
        result.encoding = TextEncoding::Windows1252;
        result.text = DecodeWindows1252(bytes);
    }
    return result;
}

std::string WholeLines(const std::string& bytes)
{
    // The order matters: FF FE is tested first, and a file that starts with the UTF-8 mark matches
    // neither UTF-16 test.
    const bool littleEndian = StartsWith(bytes, {0xFF, 0xFE});
    const bool utf16 = littleEndian || StartsWith(bytes, {0xFE, 0xFF});
    const std::size_t unit = utf16 ? 2 : 1;
    const std::size_t start = utf16 ? 2 : StartsWith(bytes, {0xEF, 0xBB, 0xBF}) ? 3 : 0;
    // The scan walks back one unit at a time from the last complete unit, so a UTF-16 input with
    // an odd byte count drops that byte. In UTF-8, the values 0x0A, 0x0D and 0 never occur inside
    // a multi-byte sequence, because continuation bytes are 0x80 or above. A cut just after one of
    // them therefore never splits a character.
    for (std::size_t end = start + (bytes.size() - start) / unit * unit; end > start; end -= unit) {
        const std::size_t at = end - unit;
        uint32_t value = ByteAt(bytes, at);
        if (utf16) {
            const uint32_t other = ByteAt(bytes, at + 1);
            value = littleEndian ? (value | (other << 8)) : ((value << 8) | other);
        }
        if (value == '\n' || value == '\r' || value == 0) {
            // The result keeps the line end itself. For example, "a=1\nb=" becomes "a=1\n".
            return bytes.substr(0, end);
        }
    }
    // Without any line end, only the byte-order mark is kept, or nothing at all.
    return bytes.substr(0, start);
}
