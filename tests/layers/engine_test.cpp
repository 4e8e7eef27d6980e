/*
 * Checks how an Engine builds its layer tree from text and directories, what it prints about
 * faults, and what inheritance and links yield afterwards. Most tests load through a helper that
 * returns the printed text and compare it whole, so rewording a diagnostic breaks them. Input
 * comes from the fixtures, from strings, or from a temporary directory that a test fills itself.
 * Tests that read inherited or linked values load everything first and then call resolve_links.
 */
#include "layers/engine.h"
#include "layers/resolve.h"

#include "test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using namespace Layers;
using LayersTest::child_names;

const std::string fixtures = std::string(PELORA_FIXTURES) + "/layers";

// Returns what the load printed to standard output, with "" meaning no complaint. GoogleTest
// allows one stdout capture at a time, so a caller must not hold one open around this call.
std::string load_directory(Engine& engine, const std::string& path, const std::string& target = "")
{
    testing::internal::CaptureStdout();
    engine.load_directory(path, target);
    return testing::internal::GetCapturedStdout();
}

TEST(LayersEngine, LoadsFilesInPathOrderAndSkipsOthers)
{
    Engine engine;
    EXPECT_EQ(load_directory(engine, fixtures + "/order"), "");
    EXPECT_EQ(child_names(engine.root()), "FromAB/, FromA/, FromB/");
}

TEST(LayersEngine, TargetNamespaceIsCreatedOnlyWhenFilesExist)
{
    Engine engine;
    EXPECT_EQ(load_directory(engine, fixtures + "/order", "Pelora"), "");
    // The same files as in the test above now land below Pelora instead of the root. In these
    // lists a layer's name ends in a slash and an attribute's does not.
    EXPECT_EQ(child_names(*engine.find_layer("Pelora")), "FromAB/, FromA/, FromB/");
    const std::string missing = fixtures + "/does-not-exist";
    EXPECT_EQ(load_directory(engine, missing, "Other"),
              "layers.engine: " + missing +
                  ": Failed to read files because no directory was found at the given path.\n");
    EXPECT_EQ(engine.find_layer("Other"), nullptr);
    // A path that exists but is a regular file gets the same message as a missing one.
    const std::string file = fixtures + "/order/a.lyr";
    EXPECT_EQ(load_directory(engine, file, "Other"),
              "layers.engine: " + file +
                  ": Failed to read files because no directory was found at the given path.\n");
}

TEST(LayersEngine, FileSystemErrorsAreReportedNotThrown)
{
    Engine engine;
    // A single name of 5000 characters is beyond what common file systems accept, so the lookup
    // itself fails instead of answering "not found".
    const std::string too_long = "/" + std::string(5000, 'a');
    const std::string output = load_directory(engine, too_long, "Pelora");
    // Only the start is compared, because the rest of the message is the system's own wording.
    // rfind from position 0 returns 0 exactly when the output begins with that text.
    EXPECT_EQ(output.rfind("layers.engine: " + too_long + ": Failed to read files: ", 0), 0u) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1);
    EXPECT_TRUE(engine.root().children().empty());
}

TEST(LayersEngine, FaultyFilesAreReportedAndSkipped)
{
    Engine engine;
    const std::string dir = fixtures + "/faulty";
    // Each file's summary line comes before its diagnostics. Two faults are reported for each
    // file, so neither the lexer nor the parser stops at its first one.
    EXPECT_EQ(load_directory(engine, dir),
              "layers.engine: " + dir +
                  "/lexer.lyr: Failed to load file.\n"
                  "layers.lexer: " +
                  dir +
                  "/lexer.lyr:2: Found `#` with 5 hex digits; expected 3, 4, 6, or 8 for a color: "
                  "#12345\n"
                  "layers.lexer: " +
                  dir +
                  "/lexer.lyr:3: Found non-terminated string: \"open\n"
                  "layers.engine: " +
                  dir +
                  "/parser.lyr: Failed to load file.\n"
                  "layers.parser: " +
                  dir +
                  "/parser.lyr:2: Found unexpected `2`; expected a line end after attribute.\n"
                  "layers.parser: " +
                  dir + "/parser.lyr:3: Found unexpected line end; expected indented attributes.\n");
    const LLayer* button = engine.find_layer("Button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(child_names(*button), "Fill");
    // The colour is held as a string with eight hex digits, alpha first.
    EXPECT_EQ(button->find_attribute("Fill")->value(), AttributeValue(std::string("#ff36393f")));
}

// A file full of faults prints its first 50 diagnostics and one line counting the rest; a file
// with exactly 50 prints them all and no count.
TEST(LayersEngine, DiagnosticsArePrintedAScreenfulPerFile)
{
    // 50 and 51 sit on either side of the limit; 5000 shows that the output stays the same length
    // however many faults follow.
    for (const int faults : {50, 51, 5000}) {
        SCOPED_TRACE(faults);
        std::string text;
        for (int i = 0; i < faults; ++i)
            text += "A:\n  Fill: #12345\n";
        Engine engine;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(engine.load_text("bad.lyr", text, ""));
        const std::string out = testing::internal::GetCapturedStdout();
        std::vector<std::string> lines;
        for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(out.substr(start, end - start));
        const std::size_t shown = std::min(faults, 50);
        // One summary line, the shown diagnostics and perhaps the count: 51 lines for 50 faults,
        // 52 for both 51 and 5000.
        ASSERT_EQ(lines.size(), 1 + shown + (faults > 50 ? 1 : 0));
        EXPECT_EQ(lines.front(), "layers.engine: bad.lyr: Failed to load file.");
        EXPECT_EQ(lines[1],
                  "layers.lexer: bad.lyr:2: Found `#` with 5 hex digits; expected 3, 4, 6, or 8 for a "
                  "color: #12345");
        // The summary occupies index 0, so index `shown` holds the last diagnostic printed.
        EXPECT_EQ(lines[shown],
                  "layers.lexer: bad.lyr:" + std::to_string(2 * shown) +
                      ": Found `#` with 5 hex digits; expected 3, 4, 6, or 8 for a color: #12345");
        if (faults > 50)
            EXPECT_EQ(lines.back(),
                      "layers.engine: bad.lyr: " + std::to_string(faults - 50) + " more problems not shown.");
    }
}

TEST(LayersEngine, SingleLessThanExample)
{
    Engine engine;
    const std::string path = fixtures + "/single_lt/style.lyr";
    EXPECT_EQ(load_directory(engine, fixtures + "/single_lt"),
              "layers.engine: " + path +
                  ": Failed to load file.\n"
                  "layers.lexer: " +
                  path + ":12: Found single `<`; did you mean `<<` for inheritance?\n");
    // One lexer fault discards the whole file, including the lines before it.
    EXPECT_TRUE(engine.root().children().empty());
}

TEST(LayersEngine, AbandonedTreeIsLeftIntactAndTheEngineStartsAfresh)
{
    // Declared outside the engine's scope because the listener refers to it and it is checked
    // after the engine is gone.
    bool destroyed = false;
    const LAttribute* fill = nullptr;
    {
        Engine engine;
        ASSERT_TRUE(engine.load_text("a.lyr", "Base:\n  Fill: 3\nCard << Base\n", ""));
        engine.resolve_links();
        LLayer* card = engine.find_layer("Card");
        ASSERT_NE(card, nullptr);
        // Card declares no Fill of its own; this one comes from Base through inheritance.
        fill = card->find_attribute("Fill");
        ASSERT_NE(fill, nullptr);
        card->destroy_listeners().add([&destroyed] { destroyed = true; });
        // From here the engine no longer finds the old layers, but they are not destroyed, which
        // is why `fill` may still be read after the engine's end.
        engine.abandon_tree();
        EXPECT_FALSE(destroyed);
        EXPECT_TRUE(engine.root().children().empty());
        EXPECT_EQ(engine.find_layer("Card"), nullptr);
        ASSERT_TRUE(engine.load_text("b.lyr", "Other:\n  Fill: 4\n", ""));
        EXPECT_EQ(number_under(*engine.find_layer("Other")->find_attribute("Fill"), {}), 4.0);
    }
    // Neither abandoning nor the engine's own end tore the old tree down.
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(number_under(*fill, {}), 3.0);
}

TEST(LayersEngine, ReadFileReportsOnStandardError)
{
    // read_file complains on standard error, unlike the loading functions, whose messages go to
    // standard output.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Engine::read_file(fixtures + "/missing.lyr"), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "read_file: Could not read file: " + fixtures + "/missing.lyr\n");
    EXPECT_EQ(Engine::read_file(fixtures + "/order/a.lyr"), "FromA\n");
}

// Gives each test an empty directory of its own and deletes it afterwards, so a test can lay out
// files and links that the fixtures do not hold.
class LayersEngineDirectory : public testing::Test {
protected:
    void SetUp() override
    {
        // The test's name keeps tests of this fixture apart when they run in parallel processes.
        dir = std::filesystem::temp_directory_path() /
              ("layers-engine-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The seed can repeat between runs, so a directory left by an interrupted run has to go
        // first.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void write(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories((dir / name).parent_path());
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // an engine reads it.
        std::ofstream(dir / name) << text;
    }
    std::filesystem::path dir;
};

TEST_F(LayersEngineDirectory, SymbolicLinkLoopIsEnteredOnce)
{
    write("sub/a.lyr", "FromSub\n");
    // A relative link target is resolved from the link's own directory, so sub/loop leads back to
    // `dir`.
    std::filesystem::create_directory_symlink("..", dir / "sub" / "loop");
    Engine engine;
    const std::string output = load_directory(engine, dir.string());
    EXPECT_EQ(output, "layers.engine: " + (dir / "sub" / "loop").string() +
                          ": Skipped a directory that contains itself.\n");
    EXPECT_EQ(child_names(engine.root()), "FromSub/");
}

TEST_F(LayersEngineDirectory, InheritanceRunsPerDirectoryAndLinksOnce)
{
    // Two themes compete: Button's Fill would find #111 beside it under Pelora, while Ok, loaded
    // at the root, finds #222 there, which reads back as #ff222222.
    write("widgets/button.lyr", "Theme:\n  Primary: #111\nButton:\n  Fill: Theme/Primary\n  Size: 4\n");
    write("app/app.lyr", "Theme:\n  Primary: #222\nOk << Pelora/Button\nLabel: Later\n");
    write("late/late.lyr", "Later: 3\n");
    Engine engine;
    load_directory(engine, (dir / "widgets").string(), "Pelora");
    // Label names Later, which only the third directory defines. The empty output shows that
    // loading does not yet complain about an open link.
    EXPECT_EQ(load_directory(engine, (dir / "app").string()), "");
    load_directory(engine, (dir / "late").string());
    testing::internal::CaptureStdout();
    engine.resolve_links();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const LLayer* ok = engine.find_layer("Ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->base(), engine.find_layer("Pelora/Button"));
    // The copied link resolves from the inheriting layer, so the application's theme wins.
    EXPECT_EQ(text_under(*ok->find_attribute("Fill"), {}), "#ff222222");
    // Ok sets no Size, so the 4 is Button's.
    EXPECT_EQ(number_under(*ok->find_attribute("Size"), {}), 4.0);
    EXPECT_EQ(number_under(*engine.root().find_attribute("Label"), {}), 3.0);
}

TEST_F(LayersEngineDirectory, EmptyDirectoryCreatesNothing)
{
    // Unlike a missing directory, an empty one is no error: nothing is printed, and the target
    // layer is not created either.
    Engine engine;
    EXPECT_EQ(load_directory(engine, dir.string(), "Pelora"), "");
    EXPECT_TRUE(engine.root().children().empty());
}

}  // namespace
