// A module for own_module_test: one function, to tell that it was loaded and can be called.
extern "C" __attribute__((visibility("default"))) int korvel_sample_answer()
{
    return 42;
}
