/*
 * Checks the default field values of the desktop config struct, then how demo_config() builds the
 * demo's config with the PELORA_UPDATE_URL variable unset, set and set to empty.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/demo_config.h"

namespace Pelora {
namespace {

TEST(DesktopAppConfig, Defaults)
{
    const DesktopAppConfig config;
    EXPECT_EQ(config.organization, "");
    EXPECT_EQ(config.app_name, "Pelora App");
    EXPECT_EQ(config.window_title, "Pelora App");
    EXPECT_EQ(config.update_check_hours, 24);
    EXPECT_EQ(config.default_theme, "Dark (quelbarworksllc)");
    EXPECT_TRUE(config.style_dirs.empty() && config.icon_dirs.empty() && config.media_roots.empty());
    EXPECT_FALSE(config.setup);
}

TEST(DemoConfig, UpdateUrlFromEnvironment)
{
    // A value inherited from the shell that runs the tests would switch demo_config() to its
    // override branch.
    unsetenv("PELORA_UPDATE_URL");
    DesktopAppConfig config = demo_config();
    EXPECT_EQ(config.organization, "quelbarworks");
    EXPECT_EQ(config.app_name, "Pelora");
    EXPECT_EQ(config.window_title, "Pelora Demo");
    EXPECT_EQ(config.icon, "logo_pelora_badge");
    EXPECT_EQ(config.app_id, "pelorademo");
    EXPECT_EQ(config.version, "3.1.1");
    const std::string path = "/downloads/pelora/latest.json";
    // The size must be checked first: with a shorter URL the unsigned subtraction below would wrap
    // and substr would throw.
    ASSERT_GT(config.update_manifest_url.size(), path.size());
    EXPECT_EQ(config.update_manifest_url.substr(config.update_manifest_url.size() - path.size()), path);
    EXPECT_EQ(config.style_dirs.size(), 1u);

    setenv("PELORA_UPDATE_URL", "http://127.0.0.1:9/manifest.json", 1);
    config = demo_config();
    // Merely having the variable set changes the version too, not just the URL.
    EXPECT_EQ(config.version, "1.0.0");
    EXPECT_EQ(config.update_manifest_url, "http://127.0.0.1:9/manifest.json");

    setenv("PELORA_UPDATE_URL", "", 1);  // set but empty still counts as set
    config = demo_config();
    EXPECT_EQ(config.version, "1.0.0");
    EXPECT_EQ(config.update_manifest_url, "");
    // The environment belongs to the whole process, so later tests would otherwise see the empty
    // override.
    unsetenv("PELORA_UPDATE_URL");
}

}  // namespace
}  // namespace Pelora
