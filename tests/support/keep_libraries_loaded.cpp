// Linked into every test of the sanitizer build only. The leak check runs at exit, after the
// media engine has unloaded its plug-ins (and Qt its own): their addresses would then name no
// library, and the suppressions, which name third-party libraries, could not tell them from
// ours. Unloading nothing keeps every library where its leaks can be traced to it.
extern "C" int dlclose(void *)
{
    return 0;
}
