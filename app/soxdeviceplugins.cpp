// libsox loads every format plug-in it finds, its sound device drivers among them (ALSA,
// PulseAudio, OSS, libao...). The worker only reads files: the device drivers bring some
// twenty libraries of sound servers, X11 and D-Bus into its address space, which every
// decoding child then copies when it is forked and tears down when it ends (a quarter of
// the time a tiny file takes), and which a hostile file would find mapped beside the
// decoder. libsox opens each plug-in through libltdl's lt_dlopenext, resolved in this
// executable before libltdl itself: this definition refuses the device drivers and hands
// every other name to libltdl. libsox skips a plug-in that did not open.

#include <dlfcn.h>

#include <cstring>

namespace {

bool isDevicePlugin(const char *name)
{
    static const char *const devices[] = {"alsa", "ao", "coreaudio", "oss", "pulseaudio",
                                          "sndio", "sunau", "waveaudio"};
    const char *base = name ? std::strrchr(name, '/') : nullptr;
    base = base ? base + 1 : name;
    static const char marker[] = "sox_fmt_";
    const char *found = base ? std::strstr(base, marker) : nullptr;
    if (!found)
        return false;
    const char *format = found + sizeof marker - 1;
    for (const char *device : devices) {
        const size_t n = std::strlen(device);
        if (std::strncmp(format, device, n) == 0 && (format[n] == '\0' || format[n] == '.'))
            return true;
    }
    return false;
}

} // namespace

extern "C" void *lt_dlopenext(const char *name)
{
    if (isDevicePlugin(name))
        return nullptr;
    using Open = void *(*)(const char *);
    static const Open next = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "lt_dlopenext"));
    return next ? next(name) : nullptr;
}
