#pragma once
// A zlib stream of runs of 16 MiB zeros, about 16 KiB each: one raw deflate
// block repeated, which zlib reads as one stream. 64 runs make 1 GiB.
#include <zlib.h>

#include <string>
#include <vector>

inline std::string ZerosStream(int ARuns)
{
    const uInt run = 1 << 24;
    const std::string zeros(run, '\0');
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::vector<char> out(size_t(deflateBound(&z, run)) + 64);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    z.avail_in = run;
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_SYNC_FLUSH);
    const std::string block(out.data(), z.total_out);
    deflateEnd(&z);
    const uLong runSum = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(zeros.data()), run);
    uLong sum = adler32(0, nullptr, 0);
    std::string stream("\x78\xDA", 2);
    for (int i = 0; i < ARuns; ++i) {
        stream += block;
        sum = adler32_combine(sum, runSum, run);
    }
    stream += std::string("\x03\x00", 2); // the final, empty block
    for (int shift = 24; shift >= 0; shift -= 8)
        stream += char(sum >> shift);
    return stream;
}
