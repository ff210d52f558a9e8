/*
 * Checks path joining and drive extraction on literal paths, including an empty folder and text
 * that names no drive.
 */
#include "platform/core/paths.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(JoinPath, AddsOneSeparatorUnlessTheFolderEndsWithOne) {
    EXPECT_EQ(JoinPath("C:\\Pics", "a.bmp"), "C:\\Pics\\a.bmp");
    EXPECT_EQ(JoinPath("C:\\", "a.bmp"), "C:\\a.bmp");
    EXPECT_EQ(JoinPath("", "a.bmp"), "\\a.bmp");
}

TEST(DriveOfPath, LowerCaseDriveOrNothing) {
    EXPECT_EQ(DriveOfPath("D:\\Pics"), "d:");
    EXPECT_EQ(DriveOfPath("c:"), "c:");
    EXPECT_EQ(DriveOfPath("error"), "");
    // A digit before the colon names no drive.
    EXPECT_EQ(DriveOfPath("1:\\x"), "");
}

}  // namespace
}  // namespace platform
