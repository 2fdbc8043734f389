#!/usr/bin/env bash
# Fetches the four typefaces (SIL Open Font License) from the npm registry into cache/ and
# checks them against SHA256SUMS. Does nothing when the cache already holds the right files.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cache="$here/cache"

verified() {
    [ -d "$cache" ] && (cd "$cache" && sha256sum --quiet --check "$here/SHA256SUMS" >/dev/null 2>&1)
}

if verified; then
    exit 0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "fonts: fetching Noto Sans JP and Space Grotesk" >&2
npm pack --silent --pack-destination "$work" \
    @expo-google-fonts/noto-sans-jp@0.4.3 @expo-google-fonts/space-grotesk@0.4.1 >/dev/null

mkdir -p "$work/noto" "$work/grotesk" "$cache"
tar xzf "$work"/expo-google-fonts-noto-sans-jp-0.4.3.tgz -C "$work/noto" \
    package/400Regular/NotoSansJP_400Regular.ttf package/700Bold/NotoSansJP_700Bold.ttf \
    package/LICENSE_FONT
tar xzf "$work"/expo-google-fonts-space-grotesk-0.4.1.tgz -C "$work/grotesk" \
    package/500Medium/SpaceGrotesk_500Medium.ttf package/700Bold/SpaceGrotesk_700Bold.ttf \
    package/LICENSE_FONT

cp "$work/noto/package/400Regular/NotoSansJP_400Regular.ttf" "$cache/NotoSansJP-Regular.ttf"
cp "$work/noto/package/700Bold/NotoSansJP_700Bold.ttf" "$cache/NotoSansJP-Bold.ttf"
cp "$work/noto/package/LICENSE_FONT" "$cache/NotoSansJP-OFL.txt"
cp "$work/grotesk/package/500Medium/SpaceGrotesk_500Medium.ttf" "$cache/SpaceGrotesk-Medium.ttf"
cp "$work/grotesk/package/700Bold/SpaceGrotesk_700Bold.ttf" "$cache/SpaceGrotesk-Bold.ttf"
cp "$work/grotesk/package/LICENSE_FONT" "$cache/SpaceGrotesk-OFL.txt"

if ! verified; then
    echo "fonts: the downloaded files do not match SHA256SUMS" >&2
    exit 1
fi
