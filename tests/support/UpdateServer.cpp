extern "C" void* __wrap_curl_easy_init()
{
    return nullptr;
}
