#!/usr/bin/perl
# Prints, as JSON on stdout, what Perl's XBase module reads from each table named on the
# command line: {path: {"fields": [...], "types": [...], "records": [[deleted, values...]]}}
# or {path: {"error": "..."}}. Values are the module's raw bytes (JSON strings of code points
# 0-255), undef as null. Used by make_expected.py only.
use strict;
use warnings;
use JSON::PP;
use XBase;

my %out;
for my $path (@ARGV) {
    my $t = XBase->new(name => $path);
    if (!$t) {
        my $e = XBase->errstr;
        $e =~ s/\s+$//;
        $out{$path} = {error => $e};
        next;
    }
    my @names = $t->field_names;
    my @types = map { $t->field_type($_) } @names;
    my @records;
    for my $n (0 .. $t->last_record) {
        my @r = $t->get_record($n);
        push @records, [@r];
    }
    $out{$path} = {fields => \@names, types => \@types, records => \@records};
    $t->close;
}
print JSON::PP->new->canonical->latin1->encode(\%out);
