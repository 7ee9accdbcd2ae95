#!/usr/bin/env bash
# Rewrites the golden images of the GLES render tests from what the renderer draws now.
# Run it after a deliberate change of look, then look at the images before committing them:
#   bash scripts/refresh_golden.sh && git diff --stat tests/platform/render/gles/golden tests/space/gles/golden
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ARBOOK_BUILD:-build/debug}
[ -f "$build/build.ninja" ] || cmake --preset debug -B "$build" >/dev/null
cmake --build "$build" --target tests_platform_render_gles tests_space_gles
ARBOOK_REFRESH_GOLDEN=1 "$build/tests/platform/render/gles/tests_platform_render_gles" --gtest_filter='GoldenFrame.*:GoldenLook.*'
ARBOOK_REFRESH_GOLDEN=1 "$build/tests/space/gles/tests_space_gles" --gtest_filter='StarGolden.*'
echo "golden images written to tests/platform/render/gles/golden/ and tests/space/gles/golden/"
