/*
 * Keeps the one current host in a function-local static, which getHost lends out and setHost
 * replaces.
 */
#include "host/Host.h"

#include <utility>

namespace host {

namespace {

std::unique_ptr<Host>& currentHost() {
    static std::unique_ptr<Host> current;
    return current;
}

}  // namespace

Host* getHost() {
    return currentHost().get();
}

void setHost(std::unique_ptr<Host> host) {
    currentHost() = std::move(host);
}

}  // namespace host
