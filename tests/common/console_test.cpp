/*
 * Tests the console sinks: a ConsoleCapture records each line by stream in the order written and
 * brings back any outer capture when it ends, and a ConsoleHold keeps the lines its own thread
 * writes until take() hands them over for a later console_write.
 */
#include "common/console.h"

#include <gtest/gtest.h>

#include <thread>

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

TEST(Console, AHoldKeepsOnlyItsOwnThreadsLinesUntilTheyAreWritten) {
    ConsoleCapture capture;
    std::vector<ConsoleLine> held;
    std::thread early([&] {
        ConsoleHold hold;
        console_out("Scene: early");
        console_err("model missing");
        // take() returns the lines held so far and the hold keeps holding, so the line written
        // after it is the single one left for the second take.
        held = hold.take();
        console_out("after the take");
        EXPECT_EQ(hold.take().size(), 1u);
    });
    early.join();
    console_out("GPU: first");
    EXPECT_EQ(capture.texts(Stream::out), (std::vector<std::string>{"GPU: first"}));

    // Held lines reach the capture only through console_write, so they land after the line the
    // main thread wrote in the meantime, each on its own stream.
    console_write(held);
    EXPECT_EQ(capture.texts(Stream::out), (std::vector<std::string>{"GPU: first", "Scene: early"}));
    EXPECT_EQ(capture.texts(Stream::err), (std::vector<std::string>{"model missing"}));
}

TEST(Console, LinesAfterTheHoldEndsAreWritten) {
    ConsoleCapture capture;
    { const ConsoleHold hold; }
    console_out("written");
    EXPECT_EQ(capture.texts(Stream::out), (std::vector<std::string>{"written"}));
}

}  // namespace
}  // namespace ilvo
