// What the sharing objects derive from: the interfaces themselves here; on Windows, whose interfaces carry
// methods the program never calls, bases that answer those.
#pragma once

#include "platform/sharing/netcon.h"

#ifdef _WIN32
#include "platform/sharing/windows/object_bases.h"
#else
namespace pondwick::sharing {

using ConnectionBase = INetConnection;
using ConfigurationBase = INetSharingConfiguration;
using EnumeratorBase = IEnumNetSharingEveryConnection;
using CollectionBase = INetSharingEveryConnectionCollection;
using ManagerBase = INetSharingManager;

} // namespace pondwick::sharing
#endif
