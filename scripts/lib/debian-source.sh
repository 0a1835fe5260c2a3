# shellcheck shell=bash
# Debian 13 (trixie) source packages through a private apt state and sources list in deps/apt/,
# so the machine's own apt configuration is never touched. The archive URI is read from the
# machine's apt configuration at run time. apt checks the index's signature against Debian's
# archive keyring and every downloaded file against the checksums in that signed index.

# Prepares the private apt state under $1 (the deps folder) and fetches the trixie source index.
# Sets the array debian_source_apt_opts for apt-get and apt-cache. Returns non-zero on failure.
debian_source_prepare() {
    local apt_dir="$1/apt" uri
    uri="$(debian_archive_uri)" || return 1
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/sources.list.d" || return 1
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri trixie main" > "$apt_dir/sources.list" || return 1
    debian_source_apt_opts=(
        -o "Dir::State::Lists=$apt_dir/lists"
        -o "Dir::Etc::SourceList=$apt_dir/sources.list"
        -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
        -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
        -o "APT::Sandbox::User=root"
    )
    apt-get "${debian_source_apt_opts[@]}" update -qq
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
    local apt_dir="$1" uri
    uri="$(debian_archive_uri)" || return 1
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/sources.list.d" || return 1
    echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri trixie main" > "$apt_dir/sources.list" || return 1
    debian_binary_apt_opts=(
        -o "Dir::State::Lists=$apt_dir/lists"
        -o "Dir::Etc::SourceList=$apt_dir/sources.list"
        -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
        -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
        -o "APT::Sandbox::User=root"
    )
    apt-get "${debian_binary_apt_opts[@]}" update -qq
}
