# What ./run, ./test, ./bench and .ci/run share. Sourced, not run.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
artefacts=$root/build/release/Zibilo_artefacts/Release
plugin=$artefacts/VST3/Zibilo.vst3

# Configuring looks for all of these, whichever command comes first.
build_packages=(
    g++ cmake ninja-build ccache pkgconf
    juce-modules-source libxcomposite-dev libxcursor-dev libxrender-dev
    libcurl4-openssl-dev libssl-dev fonts-lato
    libgtest-dev libbenchmark-dev alsa-utils
)
test_packages=(xvfb xdotool openbox openssl)

# Installs those of the named Debian packages that are missing. Without apt, installing them is up to you.
install_packages() {
    command -v apt-get >/dev/null || return 0

    local package missing=() as_root=()

    for package in "$@"; do
        dpkg-query --show --showformat='${db:Status-Status}\n' "$package" 2>/dev/null | grep -qx installed ||
            missing+=("$package")
    done

    ((${#missing[@]} > 0)) || return 0
    ((EUID == 0)) || as_root=(sudo)

    echo "Installing ${missing[*]}" >&2
    quietly "${as_root[@]}" apt-get update
    quietly "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install --yes --no-install-recommends "${missing[@]}"
}

# Runs a command and shows what it printed only if it fails.
quietly() {
    local output
    output=$("$@" 2>&1) || {
        echo "$output" >&2
        return 1
    }
}

# build PRESET TARGET...: configures and builds, saying so only when there is work to do.
build() {
    local preset=$1
    shift

    install_packages "${build_packages[@]}"
    [[ -f $root/build/$preset/build.ninja ]] || {
        echo "Building build/$preset for the first time, which takes a few minutes" >&2
        quietly cmake -S "$root" --preset "$preset"
    }

    if [[ -t 2 ]]; then
        cmake --build "$root/build/$preset" --target "$@" -- --quiet >&2
    else
        quietly cmake --build "$root/build/$preset" --target "$@"
    fi
}
