// Installed beside the process host under the name of a system program, to show that a program
// next to the application wins over the one on the search path.
#include <cstdio>

int main()
{
    std::puts("beside the application");
    return BESIDE_APP_EXIT;
}
