#include "configfile.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

// Any bytes at all must read into a record, or fail to, without a crash or a hang.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (!buffer.open(QIODevice::ReadOnly))
        return 0;
    DownloadConfig config;
    readConfigFields(buffer, config);
    return 0;
}
