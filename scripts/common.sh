# What ./run, ./test, ./bench and .ci/run share. Sourced, not run.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
artefacts=$root/build/release/Zibilo_artefacts/Release
plugin=$artefacts/VST3/Zibilo.vst3

# Configuring looks for all of these, whichever command comes first.
build_packages=(
    g++ cmake ninja-build ccache pkgconf patch
    juce-modules-source libxcomposite-dev libxcursor-dev libxrender-dev
    libcurl4-openssl-dev libssl-dev fonts-lato
    libgtest-dev libbenchmark-dev alsa-utils
)
test_packages=(xvfb xdotool openbox openssl)

# Installs those of the named Debian packages that are missing, saying how many it installs with what they need and
# showing apt's progress. Without apt, installing them is up to you.
install_packages() {
    command -v apt-get >/dev/null || return 0

    local package missing=() as_root=() count

    for package in "$@"; do
        dpkg-query --show --showformat='${db:Status-Status}\n' "$package" 2>/dev/null | grep -qx installed ||
            missing+=("$package")
    done

    ((${#missing[@]} > 0)) || return 0
    ((EUID == 0)) || as_root=(sudo)

    echo "Missing ${missing[*]}: reading the package lists" >&2
    quietly "${as_root[@]}" apt-get update

    # A simulation lists each package that the installation would unpack on a line of its own.
    count=$("${as_root[@]}" apt-get install --simulate --no-install-recommends "${missing[@]}" 2>/dev/null |
        grep -c '^Inst ') || true

    if ((count > 0)); then
        echo "Installing $count packages: those and what they need" >&2
    fi

    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install --yes --no-install-recommends "${missing[@]}" >&2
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

    cmake --build "$root/build/$preset" --target "$@" 2>&1 | show_progress >&2
}

# Passes the build's output through, with ninja's "[N/M] ..." lines as one line that keeps being rewritten on a
# terminal, and elsewhere as one line in each tenth of the way and after each step that took 20 s or more; a build
# with nothing to do prints nothing.
show_progress() {
    local line step total shown=0 printed=-20 status=0 terminal=0 columns=80

    if [[ -t 2 ]]; then
        terminal=1
        columns=$(tput cols 2>/dev/null || echo 80)
    fi

    while IFS= read -r line || [[ -n $line ]]; do
        if [[ $line == "ninja: no work to do." ]]; then
            continue
        elif [[ $line =~ ^\[([0-9]+)/([0-9]+)\]\  ]]; then
            step=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}

            if ((step == 0)); then
                continue
            elif ((terminal)); then
                printf '\r\033[K%s' "${line:0:columns-1}"
                status=1
            elif ((10 * step / total > shown || SECONDS - printed >= 20)); then
                shown=$((10 * step / total)) printed=$SECONDS
                echo "$line"
            fi
        else
            if ((status)); then
                printf '\r\033[K'
                status=0
            fi

            echo "$line"
        fi
    done

    if ((status)); then
        printf '\r\033[K'
    fi
}
