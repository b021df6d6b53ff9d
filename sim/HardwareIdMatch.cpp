/*
 * Matches a hardware id against a wildcard pattern in one pass, without recursion.
 */
#include "sim/HardwareIdMatch.h"

#include <cctype>

namespace sim {

namespace {
bool Same(char a, char b)
{
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}
}  // namespace

bool HardwareIdMatches(const std::string& pattern, const std::string& hardwareId)
{
    // Iterative wildcard match with one backtrack point for the last '*'.
    size_t p = 0;
    size_t t = 0;
    size_t starP = std::string::npos;
    size_t starT = 0;
    while (t < hardwareId.size()) {
        // After a mismatch that follows a '*', the star absorbs one more character and matching is
        // retried. For 'a*c' against 'abbc', it retries at t=2 and t=3 before 'c' matches.
        if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && Same(pattern[p], hardwareId[t])))) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starT = t;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so an empty id matches only an empty or all-star
    // pattern.
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

}  // namespace sim
