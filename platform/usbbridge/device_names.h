// The bridge driver's device and pipe names: ten devices "\\.\PV8630000"
// to "...009", each with a bulk-in and a bulk-out pipe whose names differ
// on Windows 98 and ME.
#pragma once

#include <string>

namespace usbbridge {

inline constexpr int kDeviceCount = 10;

// "\\.\PV863000<digit>".
std::string device_name(int digit);
// The pipes of a device: "<device>\PIPE01" (in) and "<device>\PIPE00"
// (out), or "<device>\0\0\0\1" and "<device>\0\0\0\0" on Windows 98/ME.
std::string bulk_in_pipe_name(const std::string& device, bool win98);
std::string bulk_out_pipe_name(const std::string& device, bool win98);

// Windows 98 or ME: platform 1 with a minor version other than 0.
bool running_on_win98();

}  // namespace usbbridge
