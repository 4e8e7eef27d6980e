#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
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
