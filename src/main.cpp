/*
 * Hands the process's arguments to runKorvel and returns its result as the exit status.
 */
#include "main_window/qt/korvel_app.h"

int main(int argc, char **argv)
{
    return runKorvel(argc, argv, {}, KorvelEnd::Process);
}
