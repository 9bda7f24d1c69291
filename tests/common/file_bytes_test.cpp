/*
 * Checks that read_file_bytes and read_file_bytes_unnamed return a file's exact bytes, and that on
 * a missing file the first puts the path and a colon before the strerror text while the second
 * returns only that text.
 */
#include "common/file_bytes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "../support/temp_dir.h"

namespace ilvo {
namespace {

TEST(FileBytes, ReadsEveryByteOrSaysWhyNot) {
    const test::TempDir dir;
    const std::string path = (dir.path() / "bytes.bin").string();
    // The explicit length keeps the embedded NUL instead of ending the string there; the CR LF and
    // the high byte show the read does no text translation.
    const std::string content("a\0b\r\n\xff", 6);
    std::ofstream(path, std::ios::binary) << content;

    const Result<std::string> named = read_file_bytes(path);
    ASSERT_TRUE(named.ok()) << named.error();
    EXPECT_EQ(*named, content);
    const Result<std::string> unnamed = read_file_bytes_unnamed(path);
    ASSERT_TRUE(unnamed.ok()) << unnamed.error();
    EXPECT_EQ(*unnamed, content);

    const std::string missing = (dir.path() / "missing.bin").string();
    const Result<std::string> named_error = read_file_bytes(missing);
    ASSERT_FALSE(named_error.ok());
    EXPECT_EQ(named_error.error(), missing + ": " + std::strerror(ENOENT));
    const Result<std::string> unnamed_error = read_file_bytes_unnamed(missing);
    ASSERT_FALSE(unnamed_error.ok());
    EXPECT_EQ(unnamed_error.error(), std::strerror(ENOENT)) << "the caller names the file";
}

}  // namespace
}  // namespace ilvo
