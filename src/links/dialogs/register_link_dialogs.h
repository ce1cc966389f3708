#pragma once

// The link library's dialogs: the node configuration dialogs as core's provider, and the serial
// port's setup and diagnostic windows behind the link hooks. Call once at start-up.

void RegisterLinkDialogs();
