#pragma once
// Event keys of the connection, the text-ready signal and the host's notices.
//
// The connection keys travel on the EventHub beside the message events (which are named by
// their message id in decimal); no message id takes a value from 11 to 15, so they never clash.
#include <string_view>

namespace Protocal {

inline constexpr std::string_view Connect = "11";     // the socket is connected
inline constexpr std::string_view Exception = "12";   // the connection was lost through an error
inline constexpr std::string_view Disconnect = "13";  // the connection was closed or dropped
inline constexpr std::string_view Message = "14";     // reserved, raised by nothing
inline constexpr std::string_view TextInit = "15";    // the text table or the UI font is ready

}  // namespace Protocal

// Keys the host passes to Network's NativeCalled entry point; each is rebroadcast under its
// own name. The first is spelt as the host sends it.
namespace NativeCalled {

inline constexpr std::string_view isEeadyQuitGame = "isEeadyQuitGame";    // leave-game prompt opened
inline constexpr std::string_view isCancelQuitGame = "isCancelQuitGame";  // leave-game prompt cancelled

}  // namespace NativeCalled
