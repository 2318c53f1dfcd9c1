// The wire codec shared by the network client module, the network chooser
// and the sharing program: records, message parts, the driver command
// exchange and the credentials, all in the protocol's byte order.
#pragma once

#include "devices/netclient/net/command_exchange.h"
#include "devices/netclient/net/credentials.h"
#include "devices/netclient/net/wire_bytes.h"
#include "devices/netclient/net/wire_messages.h"
#include "devices/netclient/net/wire_protocol.h"
#include "devices/netclient/net/wire_records.h"
