#pragma once
// The number of descriptors the process may open. Desktops start programs
// with a soft limit of 1024 although the hard limit allows far more, and a
// server with a thousand connections, each with its socket and the file it
// sends, needs them.

namespace velto {

// Raises the soft limit to the hard one (or to the kernel's ceiling when
// the hard limit is unlimited) and returns the soft limit now in force.
long RaiseDescriptorLimit();

}  // namespace velto
