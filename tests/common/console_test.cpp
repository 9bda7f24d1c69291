#include "common/console.h"

#include <gtest/gtest.h>

namespace ilvo {
namespace {

TEST(Console, CaptureRecordsLinesPerStreamInOrder) {
    ConsoleCapture capture;
    console_out("first");
    console_err("[db] second");
    console_out("third");
    EXPECT_EQ(capture.texts(Stream::out), (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(capture.texts(Stream::err), (std::vector<std::string>{"[db] second"}));
}

TEST(Console, NestedCaptureRestoresTheOuterOne) {
    ConsoleCapture outer;
    {
        ConsoleCapture inner;
        console_out("inner");
        EXPECT_EQ(inner.texts(Stream::out).size(), 1u);
    }
    console_out("outer");
    EXPECT_EQ(outer.texts(Stream::out), (std::vector<std::string>{"outer"}));
}

}  // namespace
}  // namespace ilvo
