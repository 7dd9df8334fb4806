#pragma once
// The texts every response of this server carries, whoever builds it.

namespace velto {

constexpr const char* kProtocol = "HTTP/1.1";
constexpr const char* kServerName = "fenwyr webserver 1.5";

// The "Connection" header's value.
constexpr const char* ConnectionValue(bool keepAlive) { return keepAlive ? "Keep-Alive" : "close"; }

}  // namespace velto
