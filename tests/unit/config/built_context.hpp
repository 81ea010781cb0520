// One context per test binary: it is constant data, built the way start-up builds it.
#pragma once

#include "orvel/config/app_context.hpp"

inline const deskview::AppContext& built_context() {
  static const deskview::AppContext context = [] {
    deskview::AppContext c;
    orvel::config::build_app_context(c, orvel::config::embedded_assets());
    return c;
  }();
  return context;
}
