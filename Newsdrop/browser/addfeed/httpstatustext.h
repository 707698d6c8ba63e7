#pragma once

#include <QString>

// A status as a server's answer reads: "404 Not Found" for the statuses a feed
// address commonly meets, the number alone for others.
[[nodiscard]] QString httpStatusText(int status);

// True for a status that means the server did not give the page asked for.
[[nodiscard]] bool isHttpErrorStatus(int status);
