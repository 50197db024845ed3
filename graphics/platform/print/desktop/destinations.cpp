// The CUPS server's queues and their page settings, through libcups on the calling thread's own
// connection (CUPS_HTTP_DEFAULT is per thread). No server means no queues, at once: libcups
// fails a connection to a missing socket or a closed port without waiting.
#include "destinations.h"

#include <cups/cups.h>

namespace platform::printing {
namespace {

// Tenths of a millimetre from CUPS' hundredths, within what DEVMODEA's shorts hold.
int tenthsOfMillimetre(int hundredths) {
    const int tenths = (hundredths + 5) / 10;
    return tenths > 0 && tenths <= 32767 ? tenths : 0;
}

}  // namespace

Queues cupsQueues() {
    Queues queues;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < count; ++i) {
        // Instances (name/instance) are the same queue with other saved options.
        if (dests[i].instance) continue;
        queues.names.emplace_back(dests[i].name);
        if (dests[i].is_default) queues.defaultName = dests[i].name;
    }
    cupsFreeDests(count, dests);
    return queues;
}

PageSettings cupsPageSettings(const std::string& queue) {
    PageSettings settings;
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
    if (!dest) return settings;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        cups_size_t media{};
        if (cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &media)) {
            const int width = tenthsOfMillimetre(media.width);
            const int length = tenthsOfMillimetre(media.length);
            if (width && length) {
                settings.paperWidth = width;
                settings.paperLength = length;
            }
        }
        ipp_attribute_t* resolution =
            cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution");
        if (resolution && ippGetValueTag(resolution) == IPP_TAG_RESOLUTION) {
            int dpiY = 0;
            ipp_res_t units = IPP_RES_PER_INCH;
            const int dpiX = ippGetResolution(resolution, 0, &dpiY, &units);
            // Sensible printer resolutions only; anything else keeps 600.
            if (units == IPP_RES_PER_INCH && dpiX >= 72 && dpiX <= 4800 && dpiY >= 72 &&
                dpiY <= 4800) {
                settings.dpiX = dpiX;
                settings.dpiY = dpiY;
            }
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return settings;
}

PageSettings pdfFilePageSettings() {
    return {};
}

}  // namespace platform::printing
