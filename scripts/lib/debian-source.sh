# shellcheck shell=bash
# Debian source packages (Debian 13, trixie, unless a suite is named) through a private apt state
# and sources list in deps/apt/, so the machine's own apt configuration is never touched. The archive URI is read from the
# machine's apt configuration at run time. apt checks the index's signature against Debian's
# archive keyring and every downloaded file against the checksums in that signed index.

# Prepares the private apt state under $1 (the deps folder) and fetches the source index of the
# suite $2 (trixie unless given; each suite has a state of its own). Sets the array
# debian_source_apt_opts for apt-get and apt-cache. Returns non-zero on failure.
debian_source_prepare() {
    local suite="${2:-trixie}" apt_dir="$1/apt"
    [ "$suite" = trixie ] || apt_dir="$1/apt-$suite"
    debian_private_apt "$apt_dir" deb-src "$suite" || return 1
    debian_source_apt_opts=("${debian_private_apt_opts[@]}")
}

# A private apt state in the folder $1 whose list holds the index of kind $2 ("deb" or "deb-src")
# of one suite, $3 or trixie, only; sets the array debian_private_apt_opts and fetches the index.
debian_private_apt() {
    local apt_dir="$1" kind="$2" suite="${3:-trixie}" uri
    uri="$(debian_archive_uri)" || return 1
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/sources.list.d" || return 1
    echo "$kind [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $suite main" > "$apt_dir/sources.list" || return 1
    debian_private_apt_opts=(
        -o "Dir::State::Lists=$apt_dir/lists"
        -o "Dir::Etc::SourceList=$apt_dir/sources.list"
        -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
        -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
        -o "APT::Sandbox::User=root"
    )
    apt-get "${debian_private_apt_opts[@]}" update -qq
}

# Downloads the file of one line of `apt-get source --print-uris` into the folder $2, unless a
# file there already matches, and checks it against the SHA256 sum from the signed index.
# Says why on stderr and returns non-zero on failure.
debian_fetch_listed_file() {
    local line="$1" folder="$2" uri name sha256
    uri="$(awk '{ gsub(/\047/, "", $1); print $1 }' <<<"$line")"
    name="$(awk '{ print $2 }' <<<"$line")"
    sha256="$(awk '{ sub(/^SHA256:/, "", $4); print $4 }' <<<"$line")"
    if ! [[ "$sha256" =~ ^[0-9a-f]{64}$ ]]; then
        echo "setup: the source index lists no SHA256 sum for '$name'" >&2
        return 1
    fi
    if echo "$sha256  $folder/$name" | sha256sum --check --status 2>/dev/null; then
        return 0
    fi
    rm -f "$folder/$name"
    if ! /usr/lib/apt/apt-helper "${debian_source_apt_opts[@]}" download-file "$uri" "$folder/$name" "SHA256:$sha256" >/dev/null; then
        echo "setup: could not download $name" >&2
        return 1
    fi
    if ! echo "$sha256  $folder/$name" | sha256sum --check --status; then
        echo "setup: $name does not match its SHA256 sum" >&2
        return 1
    fi
}

# Prints the Debian archive URI of the machine's apt configuration.
debian_archive_uri() {
    local uri=""
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        uri="$(awk '/^URIs:/ { for (i = 2; i <= NF; i++) if ($i !~ /security/) { print $i; exit } }' /etc/apt/sources.list.d/debian.sources)"
    fi
    if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
        uri="$(awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' /etc/apt/sources.list)"
    fi
    if [ -z "$uri" ]; then
        echo "setup: could not find a Debian archive URI in the machine's apt configuration" >&2
        return 1
    fi
    echo "$uri"
}

# Debian 13 binary packages, for unpacking (dpkg -x) into deps/ rather than installing: a second
# private apt state in the folder $1 whose list holds trixie's binary index only. Sets the array
# debian_binary_apt_opts; `apt-get "${debian_binary_apt_opts[@]}" download PKG=VERSION` then
# fetches a package checked against the signed index. Returns non-zero on failure.
debian_binary_prepare() {
    debian_private_apt "$1" deb || return 1
    debian_binary_apt_opts=("${debian_private_apt_opts[@]}")
}
