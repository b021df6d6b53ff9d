/*
 * Checks how a Windows major and minor version pair becomes release flags through
 * WindowsReleaseOf, and then the action a second starting copy takes through SecondCopyActionFor.
 * Per the table, 5.1 kills the other copy, 6.1 to 6.3 end the starting copy, and every other pair
 * lets both run. The second test checks that each known pair sets exactly one flag and unknown
 * pairs set none.
 */
#include "app/WindowsRelease.h"

#include <gtest/gtest.h>

namespace {

// Turns an action into words so a mismatch prints readable names; "?" covers a value outside the
// three cases.
const char* Name(SecondCopyAction action)
{
    switch (action) {
    case SecondCopyAction::LetBothRun:
        return "both run";
    case SecondCopyAction::TaskkillOtherCopy:
        return "taskkill the other copy";
    case SecondCopyAction::EndThisCopy:
        return "the starting copy ends";
    }
    return "?";
}

TEST(SecondCopy, WhatAStartingCopyDoesByTheVersionItIsTold)
{
    struct Case {
        unsigned long major;
        unsigned long minor;
        SecondCopyAction expected;
    };
    const Case cases[] = {
        {5, 0, SecondCopyAction::LetBothRun},
        {5, 1, SecondCopyAction::TaskkillOtherCopy},
        {5, 2, SecondCopyAction::LetBothRun},
        {6, 0, SecondCopyAction::LetBothRun},
        {6, 1, SecondCopyAction::EndThisCopy},
        {6, 2, SecondCopyAction::EndThisCopy},
        {6, 3, SecondCopyAction::EndThisCopy},
        {6, 4, SecondCopyAction::LetBothRun},
        {10, 0, SecondCopyAction::LetBothRun},
        // Only the pair counts: a minor that matches under another major does nothing.
        {4, 1, SecondCopyAction::LetBothRun},
        {10, 1, SecondCopyAction::LetBothRun},
        {0, 0, SecondCopyAction::LetBothRun},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(Name(SecondCopyActionFor(WindowsReleaseOf(c.major, c.minor))), Name(c.expected))
            << c.major << "." << c.minor;
    }
}

TEST(SecondCopy, EachReleaseIsOneFlagAndOthersNone)
{
    struct Case {
        unsigned long major;
        unsigned long minor;
        bool WindowsRelease::*flag;  // null: no flag set
    };
    const Case cases[] = {
        {5, 1, &WindowsRelease::xp},    {6, 0, &WindowsRelease::vista}, {6, 1, &WindowsRelease::win7},
        {6, 2, &WindowsRelease::win8},  {6, 3, &WindowsRelease::win81}, {5, 0, nullptr},
        {6, 4, nullptr},                {10, 0, nullptr},
    };
    bool WindowsRelease::* const all[] = {&WindowsRelease::xp, &WindowsRelease::vista, &WindowsRelease::win7,
                                          &WindowsRelease::win8, &WindowsRelease::win81};
    for (const Case& c : cases) {
        const WindowsRelease release = WindowsReleaseOf(c.major, c.minor);
        for (bool WindowsRelease::*flag : all) {
            // release.*flag reads each flag in turn; it must be true only for the row's own flag,
            // so a row with a null flag expects all five false.
            EXPECT_EQ(release.*flag, flag == c.flag) << c.major << "." << c.minor;
        }
    }
}

}  // namespace
