/*
 * Runs the desktop runtime with the demonstration configuration, returning its result.
 */
#include "app/demo_config.h"

int main(int argc, char** argv)
{
    return Pelora::run_desktop(argc, argv, Pelora::demo_config());
}
