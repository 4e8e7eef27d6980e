// Shared main of the widget test suites: real widgets on the offscreen platform.
#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace {

int g_argc = 1;
char g_name[] = "pelora-tests";
char* g_argv[] = {g_name, nullptr};

// The application is created in SetUp, not in main, because test discovery runs the binary
// at build time where merely listing the tests must not need a platform plugin.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override { app_ = std::make_unique<QApplication>(g_argc, g_argv); }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);
    return RUN_ALL_TESTS();
}
