// Live reload against the real file system: which changes reload, how bursts coalesce, and what
// survives in the model and the window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdlib>

#include "desktop/reload_banner.h"
#include "desktop/root_container.h"
#include "desktop/view.h"
#include "layers/resolve.h"
#include "model/app.h"
#include "runtime/live_reload.h"
#include "svg/icon_files.h"
#include "svg/icon_widget.h"

namespace Pelora {
namespace {

// Creates the parent folders first, so a test may name a folder that does not exist yet. It
// returns true only if the file opens and the write takes all the bytes. The file closes on
// return, so the full text is on disk before the caller's next step.
bool write_file(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// `path.mid(from.size())` keeps the leading slash: with `from` as "/a/pelora", the file
// "/a/pelora/styles/x.lyr" leaves "/styles/x.lyr", which is appended to `to`. Only files are
// visited, so an empty folder is not recreated. QFile::copy does not overwrite, so a target that
// already exists keeps its content.
void copy_tree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(path, target);
    }
}

std::string fill_of(PApp& app, const std::string& layer)
{
    auto* found = app.engine.find_layer(layer);
    auto* fill = found ? found->find_attribute("Fill") : nullptr;
    auto text = fill ? Layers::text_under(*fill, {}) : std::nullopt;
    return text ? *text : "<none>";
}

// A model loaded from a copy of the runtime's assets and a small application, with a window.
struct Live {
    // The order matters: the files must be on disk before `app.load` reads them, and the model is
    // loaded before LiveReload is given it. Layers A and B start with the fills #ff000001 and
    // #ff000002, which the tests use as the state before a change.
    Live()
    {
        copy_tree(PELORA_SOURCE_DIR "/assets/pelora", dir.filePath("pelora"));
        write_file(dir.filePath("app/styles/a.lyr"), "A << Pelora/Box:\n    Fill: #ff000001\n");
        write_file(dir.filePath("app/styles/b.lyr"), "B << Pelora/Box:\n    Fill: #ff000002\n");
        write_file(dir.filePath("app/icons/mark.svg"), "<svg xmlns='http://www.w3.org/2000/svg'/>");
        const std::string framework = dir.filePath("pelora").toStdString();
        // The same paths serve the first load and the later reloads, so both read the same
        // folders.
        sources = {framework + "/themes", framework + "/styles", {dir.filePath("app/styles").toStdString()}};
        loaded = app.load(sources.themes_dir, sources.styles_dir, "", sources.style_dirs);
        app.root = "A";
        // Installed after the load, so `renders` counts only what the reloads ask for.
        app.set_render_hook([this] { ++renders; });
        live = std::make_unique<LiveReload>(app, sources, QStringList{dir.filePath("app/icons")}, window);
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // Members are destroyed in reverse order: `live` goes first, while the window and the model it
    // was given still exist, and the temporary folder is removed last.
    QTemporaryDir dir;
    StyleSources sources;
    PApp app;
    QWidget window;
    // ASSERT macros cannot be used in a constructor, so the result of the load is kept here and
    // each test asserts it before going on.
    bool loaded = false;
    int renders = 0;
    std::unique_ptr<LiveReload> live;
};

TEST(LiveReload, BurstOfSavesGivesOneReload)
{
    Live live;
    ASSERT_TRUE(live.loaded);
    // The spy is connected before the first write, so no reload can slip by uncounted.
    QSignalSpy reloaded(live.live.get(), &LiveReload::reloaded);
    // Written without returning to the event loop, as an editor saving several files does.
    ASSERT_TRUE(write_file(live.path("app/styles/a.lyr"), "A << Pelora/Box:\n    Fill: #ff0000aa\n"));
    ASSERT_TRUE(write_file(live.path("app/styles/b.lyr"), "B << Pelora/Box:\n    Fill: #ff0000bb\n"));
    ASSERT_TRUE(write_file(live.path("app/styles/c.lyr"), "C << Pelora/Box:\n    Fill: #ff0000cc\n"));
    // File change notices are delivered while this wait runs the event loop, so all three writes
    // are already done when the first one is handled.
    ASSERT_TRUE(reloaded.wait(10000));
    EXPECT_EQ(reloaded.count(), 1);
    EXPECT_EQ(reloaded.first().first().toBool(), true);
    EXPECT_EQ(live.live->reload_count(), 1);
    EXPECT_EQ(live.renders, 1);
    EXPECT_EQ(fill_of(live.app, "A"), "#ff0000aa");
    // c.lyr did not exist when LiveReload was built, so finding layer C shows that a new file in a
    // style folder is picked up as well as changed ones.
    EXPECT_EQ(fill_of(live.app, "C"), "#ff0000cc");
    EXPECT_FALSE(live.live->banner()->isVisible());
}

// Saves the way some editors do: the text goes to a side file, which then takes the place of the
// real one. The second colour is the telling one, because by then the path names a different file
// from the one present at start-up.
TEST(LiveReload, FileReplacedByRenameIsStillWatched)
{
    Live live;
    ASSERT_TRUE(live.loaded);
    QSignalSpy reloaded(live.live.get(), &LiveReload::reloaded);
    const QString file = live.path("app/styles/a.lyr");
    for (const char* color : {"#ff0000a1", "#ff0000a2"}) {
        const QByteArray text = QByteArray("A << Pelora/Box:\n    Fill: ") + color + "\n";
        ASSERT_TRUE(write_file(file + ".swp", text));
        // QFile::rename refuses to replace an existing file, so the old one has to go first.
        QFile::remove(file);
        ASSERT_TRUE(QFile::rename(file + ".swp", file));
        ASSERT_TRUE(reloaded.wait(10000)) << color;
        EXPECT_EQ(fill_of(live.app, "A"), color);
    }
    EXPECT_TRUE(live.live->watched().contains(file));
}

TEST(LiveReload, FaultyFileShowsTheBannerUntilFixed)
{
    Live live;
    ASSERT_TRUE(live.loaded);
    QSignalSpy reloaded(live.live.get(), &LiveReload::reloaded);
    const QString file = live.path("app/styles/a.lyr");
    // The broken value stands on the second line of the file, which is why the reported problem
    // must start with the path followed by ":2:".
    ASSERT_TRUE(write_file(file, "A << Pelora/Box:\n    Fill: <\n"));
    ASSERT_TRUE(reloaded.wait(10000));
    EXPECT_FALSE(reloaded.last().first().toBool());
    // A failed reload leaves the model as it was: A keeps the fill from the constructor, and no
    // render is asked for.
    EXPECT_EQ(fill_of(live.app, "A"), "#ff000001");
    EXPECT_EQ(live.renders, 0);
    ASSERT_EQ(live.live->banner()->problems().size(), 1);
    EXPECT_TRUE(live.live->banner()->problems().first().startsWith(file + ":2:"));

    ASSERT_TRUE(write_file(file, "A << Pelora/Box:\n    Fill: #ff000003\n"));
    ASSERT_TRUE(reloaded.wait(10000));
    // The spy holds the signals of both rounds, so `last()` is needed to read the result of the
    // second save.
    EXPECT_TRUE(reloaded.last().first().toBool());
    EXPECT_EQ(fill_of(live.app, "A"), "#ff000003");
    EXPECT_TRUE(live.live->banner()->problems().isEmpty());
}

TEST(LiveReload, ChangedIconIsReadAgain)
{
    Live live;
    ASSERT_TRUE(live.loaded);
    // The search folders are not tied to this window or model. They are set before the icon is
    // made, so that "mark" can be found, and emptied at the end so later tests do not look in a
    // deleted folder.
    Desktop::set_icon_search_dirs({live.path("app/icons").toStdString()});
    auto* icon = new Desktop::IconWidget("mark", &live.window);
    icon->set_color("#ff000000");
    // Establishes that the first version was read without a circle; otherwise the check after the
    // reload would prove nothing.
    ASSERT_FALSE(icon->svg_text().contains("circle"));
    QSignalSpy reloaded(live.live.get(), &LiveReload::reloaded);
    ASSERT_TRUE(write_file(live.path("app/icons/mark.svg"),
                           "<svg xmlns='http://www.w3.org/2000/svg'><circle r='4'/></svg>"));
    ASSERT_TRUE(reloaded.wait(10000));
    // The icon object is the one made before the save, so it has to take up the new drawing itself
    // while keeping its name and colour.
    EXPECT_TRUE(icon->svg_text().contains("circle")) << icon->svg_text().toStdString();
    EXPECT_EQ(icon->name(), "mark");
    EXPECT_EQ(icon->color(), "#ff000000");
    Desktop::set_icon_search_dirs({});
}

TEST(LiveReload, AskedForByOptionOrEnvironment)
{
    char program[] = "pelora";
    char live[] = "--live";
    char other[] = "--other";
    // The option comes after an unrelated one, so the search has to go past the first argument.
    char* with[] = {program, other, live};
    char* without[] = {program, other};
    // The surrounding environment may already hold the variable, which would make the check
    // without the option fail.
    unsetenv("PELORA_LIVE");
    EXPECT_TRUE(live_reload_requested(3, with));
    EXPECT_FALSE(live_reload_requested(2, without));
    setenv("PELORA_LIVE", "1", 1);
    EXPECT_TRUE(live_reload_requested(2, without));
    // Being set is not enough: "1" turns live reload on, "yes" does not.
    setenv("PELORA_LIVE", "yes", 1);
    EXPECT_FALSE(live_reload_requested(2, without));
    unsetenv("PELORA_LIVE");
}

}  // namespace
}  // namespace Pelora

namespace Pelora {
namespace {

// Uses the demo application in a shown window, because focus, typed text and scroll positions live
// in the widgets and not in the model.
TEST(LiveReload, ScrollPositionFocusAndTypedTextSurviveAReload)
{
    QTemporaryDir dir;
    copy_tree(PELORA_SOURCE_DIR "/assets/pelora", dir.filePath("pelora"));
    copy_tree(PELORA_SOURCE_DIR "/assets/demo", dir.filePath("app"));
    const std::string framework = dir.filePath("pelora").toStdString();
    const StyleSources sources{
        framework + "/themes", framework + "/styles", {dir.filePath("app/styles").toStdString()}};
    PApp app;
    ASSERT_TRUE(
        app.load(sources.themes_dir, sources.styles_dir, "Dark (quelbarworksllc)", sources.style_dirs));
    app.root = "App";
    Desktop::DesktopView view(app);
    QWidget* window = view.build();
    window->resize(800, 500);
    window->show();
    // Lets the layout run, since the scroll bars have no useful range before it.
    QApplication::processEvents();
    LiveReload live(app, sources, {}, *window);

    auto* field = window->findChild<QWidget*>("Name Field");
    ASSERT_NE(field, nullptr);
    auto* edit = field->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->setText("typed before the save");
    QScrollBar* bar = nullptr;
    // A maximum above 0 means the content is taller than its viewport. If several areas qualify,
    // the last one found is used.
    for (auto* area : window->findChildren<QScrollArea*>())
        if (area->verticalScrollBar()->maximum() > 0)
            bar = area->verticalScrollBar();
    ASSERT_NE(bar, nullptr);
    // The middle is chosen so that a jump to either end would be noticed. A maximum of 1 would
    // give 0, which the assertion below rules out.
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 0);

    // A colour of the pane changes; the widgets stay the same widgets.
    const QString style = dir.filePath("app/styles/common.lyr");
    QFile file(style);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    // Without this text the replacement would change nothing, and the test would pass without a
    // real style change.
    ASSERT_TRUE(text.contains("Theme/Secondary"));
    text.replace("Theme/Secondary", "#ff123456");
    ASSERT_TRUE(write_file(style, text));
    // Reloads directly instead of waiting for a file notice, then renders and handles events, so
    // that anything that might reset the widgets has happened before the checks.
    ASSERT_TRUE(live.reload());
    view.render_now();
    QApplication::processEvents();

    // Compares pointers, so a new widget with the same name would fail here.
    EXPECT_EQ(window->findChild<QWidget*>("Name Field"), field);
    EXPECT_EQ(edit->text(), "typed before the save");
    EXPECT_TRUE(edit->hasFocus() || QApplication::focusWidget() == edit);
    EXPECT_EQ(bar->value(), scrolled);
}

}  // namespace
}  // namespace Pelora
