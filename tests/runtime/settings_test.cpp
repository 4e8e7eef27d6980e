#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>

#include "model/app.h"
#include "runtime/desktop_hooks.h"
#include "runtime/settings.h"

namespace Pelora {
namespace {

// Every test gets its own settings file in a temporary directory.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
        QSettings::setDefaultFormat(QSettings::NativeFormat);
        QCoreApplication::setOrganizationName("pelora-settings-test");
        QCoreApplication::setApplicationName("settings");
        QSettings().clear();
    }
    QTemporaryDir dir_;
};

TEST_F(SettingsTest, StoreRoundTripsThroughTheHook)
{
    PApp writer;
    install_store_hook(writer);
    writer.store_set("update.last_check", "1700000000");
    writer.store_set("greeting", "hello");
    writer.store_set("nested/key", "lost");  // becomes a subgroup that loading skips
    writer.store_set("greeting", "");        // removes the persisted key

    PApp reader;
    reader.store["update.check_hours"] = "24";  // a start-up default survives when not persisted
    reader.store["update.last_check"] = "0";    // persisted values replace defaults
    load_persisted_store(reader);
    EXPECT_EQ(reader.store_get("update.last_check"), "1700000000");
    EXPECT_EQ(reader.store_get("update.check_hours"), "24");
    EXPECT_EQ(reader.store.count("greeting"), 0u);
    EXPECT_EQ(reader.store.count("nested/key"), 0u);
}

TEST_F(SettingsTest, ThemeHookPersistsAndEnvironmentWins)
{
    unsetenv("PELORA_THEME");
    EXPECT_EQ(start_theme_name("Fallback"), "Fallback");
    PApp app;
    install_theme_hook(app);
    app.theme_hook("Light (someone)");
    EXPECT_EQ(start_theme_name("Fallback"), "Light (someone)");
    setenv("PELORA_THEME", "Forced", 1);
    EXPECT_EQ(start_theme_name("Fallback"), "Forced");
    unsetenv("PELORA_THEME");
}

// A file that Qt reads only in part is kept beside itself before anything writes over it; a clean
// file, or one whose copy already exists, is left alone.
TEST_F(SettingsTest, UnreadableFileIsKeptBeforeItIsWrittenAgain)
{
    const QString path = QSettings().fileName();
    QDir().mkpath(QFileInfo(path).path());
    const QByteArray damaged =
        "[themes]\nactive_theme=\"Dark (x)\n\n[store]\nupdate.skip_version=1.2\nfoo=bar\n";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    testing::internal::CaptureStderr();
    const QString backup = keep_unreadable_settings();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(backup, path + ".unreadable");
    EXPECT_EQ(errors, "settings: " + path.toStdString() + ": could not be read in full; kept a copy as " +
                          backup.toStdString() + " before it is written again.\n");
    QFile copy(backup);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), damaged);

    // The same damage again makes no second copy; different damage gets the next free name.
    EXPECT_EQ(keep_unreadable_settings(), "");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("more=1\n");
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(keep_unreadable_settings(), path + ".unreadable.1");
    testing::internal::GetCapturedStderr();

    // Files Qt wrote itself, with escapes, groups and lists, read cleanly.
    QFile::remove(path);
    {
        QSettings settings;
        settings.setValue("themes/active_theme", "Dark (\"quoted\" = x)");
        settings.setValue("store/a=b", "line\nbreak");
        settings.setValue("store/nested/key", QStringList{"a", "b"});
        settings.setValue("top", 3);
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(keep_unreadable_settings(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(DeployedAssets, ReplaceDevelopmentDirectoriesOnlyWhenStylesExist)
{
    QTemporaryDir exe;
    ASSERT_TRUE(exe.isValid());
    const std::string base = exe.path().toStdString();
    DesktopAppConfig config;
    config.framework_dir = "/dev/framework";
    config.style_dirs = {"/dev/styles"};
    config.media_roots = {"/dev/media"};
    QDir(exe.path()).mkpath("assets/app/styles");

    apply_deployed_assets(config, base);  // no assets/pelora/styles: the app folder is ignored
    EXPECT_EQ(config.framework_dir, "/dev/framework");
    EXPECT_EQ(config.style_dirs, std::vector<std::string>{"/dev/styles"});

    QDir(exe.path()).mkpath("assets/pelora/styles");
    apply_deployed_assets(config, base);
    EXPECT_EQ(config.framework_dir, base + "/assets/pelora");
    EXPECT_EQ(config.style_dirs, std::vector<std::string>{base + "/assets/app/styles"});
    EXPECT_EQ(config.icon_dirs, std::vector<std::string>{base + "/assets/app/icons"});
    EXPECT_TRUE(config.media_roots.empty());

    QDir(exe.path()).mkpath("assets/app/media");
    apply_deployed_assets(config, base);
    EXPECT_EQ(config.media_roots, std::vector<std::string>{base + "/assets/app"});
}

}  // namespace
}  // namespace Pelora
